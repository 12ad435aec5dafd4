#pragma once
// Identifiers of the program's resources, shared by the code and the
// resource script.

#define IDI_APP_ICON 101
