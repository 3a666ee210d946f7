#include "zv_myclass/BaseLayer.h"
