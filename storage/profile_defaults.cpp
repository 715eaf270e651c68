#include "storage/profile_defaults.h"
