#include "formats/Located.h"
