// The control classes a window description may name, found by class name.
// The list is written out in Classes.cpp: a new control adds itself there.
#pragma once

#include <string_view>

class TComponent;
class TControl;

using TControlFactory = TControl* (*)(TComponent* AOwner);

// Creates a control of the named class, or null for a class not listed.
TControlFactory FindControlClass(std::string_view className);
