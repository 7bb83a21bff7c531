#include "htmldoc/token.h"
