// Runs the engine with its standard output a pipe in non-blocking mode (PIPE_NOWAIT), where a
// write that finds the pipe full takes nothing and returns at once: 2,000 uci commands and a
// search are sent, the output is not read for 2 s, and then every uciok line and the bestmove
// must arrive. Prints what arrived; exits 0 when nothing was lost and the engine ended with
// status 0, 1 otherwise.
//   usage: nowait_pipe.exe ENGINE.exe
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int count_of(const std::string& text, const char* line) {
    int n = 0;
    const std::string needle = std::string("\n") + line + "\n";
    for (std::size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) {
        n++;
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nowait_pipe ENGINE.exe\n");
        return 2;
    }
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    char name[64];
    std::snprintf(name, sizeof name, "\\\\.\\pipe\\osprel-nowait-%lu", GetCurrentProcessId());
    // The engine's end writes, ours reads; a small buffer, so that it is full many times over.
    HANDLE out_write = CreateNamedPipeA(name, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1,
                                        4096, 4096, 0, &inherit);
    HANDLE out_read = CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE in_read = nullptr;
    HANDLE in_write = nullptr;
    if (out_write == INVALID_HANDLE_VALUE || out_read == INVALID_HANDLE_VALUE ||
        !CreatePipe(&in_read, &in_write, &inherit, 1 << 20)) {
        std::fprintf(stderr, "nowait_pipe: cannot make the pipes (error %lu)\n", GetLastError());
        return 2;
    }
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in_read;
    start.hStdOutput = out_write;
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION engine;
    if (!CreateProcessA(argv[1], nullptr, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                        &engine)) {
        std::fprintf(stderr, "nowait_pipe: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    CloseHandle(in_read);
    CloseHandle(out_write);

    std::string commands;
    for (int i = 0; i < 2000; i++) commands += "uci\n";
    commands += "setoption name OwnBook value false\nposition startpos\ngo depth 3\n";
    DWORD n = 0;
    WriteFile(in_write, commands.data(), static_cast<DWORD>(commands.size()), &n, nullptr);
    Sleep(2000);

    // Read until the bestmove has come, the engine has gone, or 60 s have passed.
    std::string text = "\n";
    const ULONGLONG deadline = GetTickCount64() + 60000;
    char buffer[65536];
    while (text.find("\nbestmove ") == std::string::npos && GetTickCount64() < deadline) {
        DWORD available = 0;
        if (!PeekNamedPipe(out_read, nullptr, 0, nullptr, &available, nullptr)) break;
        if (available == 0) {
            Sleep(10);
            continue;
        }
        if (!ReadFile(out_read, buffer, sizeof buffer, &n, nullptr)) break;
        text.append(buffer, n);
    }
    const int uciok = count_of(text, "uciok");
    const bool bestmove = text.find("\nbestmove ") != std::string::npos;
    WriteFile(in_write, "quit\n", 5, &n, nullptr);
    CloseHandle(in_write);
    DWORD status = 1;
    if (WaitForSingleObject(engine.hProcess, 10000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(engine.hProcess, &status);
    } else {
        TerminateProcess(engine.hProcess, 1);
    }
    std::printf("non-blocking output pipe: %d of 2000 uciok lines, bestmove %s, exit status %lu\n",
                uciok, bestmove ? "arrived" : "lost", status);
    return uciok == 2000 && bestmove && status == 0 ? 0 : 1;
}
