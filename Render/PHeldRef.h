#pragma once
// The held reference is a core type; renderer code reaches it from here.

#include "core/PHeldRef.h"
