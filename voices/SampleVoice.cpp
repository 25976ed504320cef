#include "voices/SampleVoice.h"
