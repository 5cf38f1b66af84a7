// What korva says on the standard error stream about a child program that
// could not be started or that ended abnormally.
#pragma once

#include <string>

#include "platform/child.h"
#include "platform/platform.h"

// "korva: cannot start <program>: <the system's reason>".
void report_not_started(const std::string& program, int error);

// "korva: the engine ended with <how>" for an end other than exit status 0.
void report_engine_end(const platform::ChildEnd& end);
