// The slider lives with the other widgets.
#pragma once
#include "ui/widgets/slider.h"
