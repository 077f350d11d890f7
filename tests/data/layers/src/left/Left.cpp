#include "left/Left.h"
#include "right/Right.h"
#include "left/Missing.h"
