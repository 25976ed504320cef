#include "voices/Voice.h"
