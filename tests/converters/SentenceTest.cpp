// Whole sentences on the generated data files.
#include "ConverterSupport.h"
