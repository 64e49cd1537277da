// The critical-error handler: Retry, Fail or Quit for a failing device.
#pragma once

#include "platform/pc.h"

// Asks the user in a box of its own; the screen under the box is restored
// before it answers. Installed with platform::pc().set_critical_handler.
platform::CriticalAnswer critical_error_handler(int device_code);

// The text shown for a device error code; codes outside 0-12 show "General Failure".
const char* device_error_text(int device_code);
