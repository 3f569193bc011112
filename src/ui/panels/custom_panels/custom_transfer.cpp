#include "ui/panels/custom_panels/custom_transfer.h"

_trans trans;
