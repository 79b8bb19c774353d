#include "ui/ui_context.h"
