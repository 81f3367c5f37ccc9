#pragma once
#include "internationalization/message.h"

// Message table: Arabic.
extern const MessageTable intlArabic;
