#include "platform/com/Unknown.h"
