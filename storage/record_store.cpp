#include "storage/record_store.h"
