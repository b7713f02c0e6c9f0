// The native part of Exception and its descendants: what the run time raises and reads back.
#pragma once

#include "script/engine/program.h"

#include <string>

namespace kivo::script {

class ExceptionObject : public NativeObject
{
public:
    std::string message;
};

} // namespace kivo::script
