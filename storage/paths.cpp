#include "storage/paths.h"
