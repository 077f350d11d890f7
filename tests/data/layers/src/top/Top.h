#pragma once
#include "left/Left.h"
#include "right/Right.h"
