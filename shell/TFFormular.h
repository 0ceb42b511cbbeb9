#pragma once
#include "document/TFFormular.h"
