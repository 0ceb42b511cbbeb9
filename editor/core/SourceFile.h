#pragma once
#include "util/SourceFile.h"
