#pragma once

namespace sim {

// The program's course from the dialogue to the farewell; its result is the exit status.
int main();

// The program image as the PC loads it: the runtime's start-up code around main.
void program_image();

}  // namespace sim
