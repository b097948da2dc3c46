// MsvcProgramEntry.cpp - The entry point of a program of the windows-msvc build (MsvcRuntime.cpp
// has the rest of its runtime).
extern "C" __declspec(dllimport) void __stdcall ExitProcess(unsigned exitCode);

void RunInitializers();
int main();

// A program's: initializers, then main; its result is the exit code.
int main();
extern "C" void MsvcProgramEntry() {
    RunInitializers();
    ExitProcess(static_cast<unsigned>(main()));
}
