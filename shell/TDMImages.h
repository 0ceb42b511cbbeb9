#pragma once
#include "util/widgets/TDMImages.h"
