#pragma once

// How long a test waits for a condition that hangs on other processes,
// threads, the disk or slow work: far beyond a healthy run on a machine
// loaded to several times its cores, so only a real hang runs into it.
constexpr int WaitForConditionMs = 60000;
