#pragma once
#include "document/IStructureWindow.h"
