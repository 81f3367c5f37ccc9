#pragma once
#include "internationalization/message.h"

// Message table: Chinese in traditional characters; also used for Japanese, Korean and mainland Chinese.
extern const MessageTable intlTraditionalChinese;
