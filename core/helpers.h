#pragma once

// All common helpers in one include, for windows that use many of them.
#include "checks.h"
#include "dates.h"
#include "dialogs.h"
#include "files.h"
#include "fileversion.h"
#include "helppage.h"
#include "network.h"
#include "processes.h"
#include "scramble.h"
#include "session.h"
#include "settings.h"
#include "system.h"
#include "text.h"
