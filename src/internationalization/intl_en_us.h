#pragma once
#include "internationalization/message.h"

// Message table: English. The reference table: every other table holds exactly its keys, in its order.
extern const MessageTable intlEnUs;
