// The critical-error handler: Retry, Fail or Quit for a failing device.
#pragma once

#include "platform/pc.h"

platform::CriticalAnswer critical_error_handler(int device_code);
