// The speaker and the millisecond delay.
#include <algorithm>

#include "platform/pc.h"
#include "screen/screen.h"

void beep(std::uint16_t duration_ms, std::uint16_t frequency) {
    if (frequency != 0) {
        duration_ms = std::max<std::uint16_t>(duration_ms, 75);  // shorter is not heard
        platform::pc().speaker_on(frequency);
    }
    delay_ms(duration_ms);
    if (frequency != 0) platform::pc().speaker_off();
}

void delay_ms(std::uint32_t milliseconds) {
    platform::pc().sleep_until(platform::pc().millis() + milliseconds);
}
