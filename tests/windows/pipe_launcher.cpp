// pipe-launcher PROGRAM [ARGUMENTS]: runs PROGRAM with its standard input on a Windows pipe, as
// a Windows interface starts an engine, and passes its own standard input on to it; standard
// output and error are shared. Under Wine a program started by a Linux one reads a Linux pipe,
// which Windows calls cannot peek into; this lets the tests run the engine as Windows interfaces
// do. Ends with the program's exit status (and takes it down when ended itself).
#include <windows.h>

namespace {

HANDLE pipe_in = nullptr;  // the writing end of the program's standard input

DWORD WINAPI pass_input(void*) {
    static char chunk[1 << 16];
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD n = 0;
    while (ReadFile(input, chunk, sizeof chunk, &n, nullptr) && n > 0) {
        DWORD written = 0;
        for (DWORD at = 0; at < n; at += written)
            if (!WriteFile(pipe_in, chunk + at, n - at, &written, nullptr)) return 0;
    }
    CloseHandle(pipe_in);  // the program sees the end of its input
    return 0;
}

// The launcher's command line without its first word.
wchar_t* rest_of_command_line() {
    wchar_t* at = GetCommandLineW();
    if (*at == L'"') {
        ++at;
        while (*at != L'\0' && *at != L'"') ++at;
        if (*at == L'"') ++at;
    } else {
        while (*at != L'\0' && *at != L' ' && *at != L'\t') ++at;
    }
    while (*at == L' ' || *at == L'\t') ++at;
    return at;
}

}  // namespace

int main() {
    wchar_t* const command = rest_of_command_line();
    if (*command == L'\0') return 2;
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE pipe_out = nullptr;
    if (!CreatePipe(&pipe_out, &pipe_in, &inherited, 0)) return 127;
    SetHandleInformation(pipe_in, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = pipe_out;
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // The program goes when the launcher goes, however it ends.
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job != nullptr)
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child))
        return 127;
    if (job != nullptr) AssignProcessToJobObject(job, child.hProcess);
    CloseHandle(pipe_out);
    CloseHandle(child.hThread);
    const HANDLE passer = CreateThread(nullptr, 0, pass_input, nullptr, 0, nullptr);
    if (passer == nullptr) CloseHandle(pipe_in);

    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    ExitProcess(status);
}
