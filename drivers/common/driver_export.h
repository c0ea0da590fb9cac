#pragma once
// Marks a driver entry exported under its plain name.
#include "platform/export.h"

#define QY_DRIVER_ENTRY QY_EXPORT
