#pragma once
#include "internationalization/message.h"

// Message table: Spanish; also used for Portuguese.
extern const MessageTable intlSpanish;
