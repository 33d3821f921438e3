// A sampling profile of the main thread for the Windows benchmarks: a
// second thread stops the main thread every millisecond, notes where it is
// (its instruction and the return addresses up its frame-pointer chain) and
// lets it go on. Printed as one line a sample ("walk" and the addresses,
// innermost first) and one a loaded module ("module" base, size, name);
// bench/sampling_profile_report.py turns them into the functions that took
// the time, by self time and by time inside. The chain is followed only in
// a build with frame pointers (-fno-omit-frame-pointer); without, only the
// self figures mean anything.
#pragma once

#include <windows.h>

#include <psapi.h>

#include <stdio.h>
#include <vector>

class SamplingProfile {
public:
    SamplingProfile() : m_main(nullptr), m_thread(nullptr), m_running(0) {
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_main,
                        THREAD_ALL_ACCESS, FALSE, 0);
    }
    ~SamplingProfile() {
        stop();
        CloseHandle(m_main);
    }
    SamplingProfile(SamplingProfile const&) = delete;
    SamplingProfile& operator=(SamplingProfile const&) = delete;

    void start() {
        m_walks.clear();
        m_running = 1;
        m_thread = CreateThread(nullptr, 0, &SamplingProfile::run, this, 0, nullptr);
    }
    void stop() {
        if (!m_thread)
            return;
        InterlockedExchange(&m_running, 0);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    void print(char const* heading) const {
        unsigned int samples = 0;
        for (unsigned int at = 0; at < m_walks.size(); at += m_walks[at] + 1)
            ++samples;
        printf("profile of %s: %u samples\n", heading, samples);
        for (unsigned int at = 0; at < m_walks.size(); at += m_walks[at] + 1) {
            printf("walk");
            for (unsigned int i = 1; i <= m_walks[at]; ++i)
                printf(" %llx", static_cast<unsigned long long>(m_walks[at + i]));
            printf("\n");
        }
        printModules();
    }

private:
    static unsigned int const MAX_DEPTH = 64;

    static DWORD WINAPI run(void* self) {
        static_cast<SamplingProfile*>(self)->sampleUntilStopped();
        return 0;
    }

    void sampleUntilStopped() {
        while (m_running) {
            Sleep(1);
            if (SuspendThread(m_main) == static_cast<DWORD>(-1))
                continue;
            // Nothing is allocated while the main thread stands: it may
            // hold the heap's lock.
            CONTEXT context;
            ZeroMemory(&context, sizeof context);
            context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
            unsigned int depth = 0;
            if (GetThreadContext(m_main, &context))
                depth = walk(context);
            ResumeThread(m_main);
            m_walks.push_back(depth);
            m_walks.insert(m_walks.end(), m_walk, m_walk + depth);
        }
    }

    // Where the thread stands, its frame and its stack.
    static void registersOf(CONTEXT const& c, ULONG_PTR& pc, ULONG_PTR& fp, ULONG_PTR& sp) {
#if defined(_M_X64) || defined(__x86_64__)
        pc = c.Rip;
        fp = c.Rbp;
        sp = c.Rsp;
#else
        pc = c.Eip;
        fp = c.Ebp;
        sp = c.Esp;
#endif
    }

    // The instruction, then the return addresses of the frame chain while
    // it stays on the stack above the stopped frame, into m_walk; how many.
    unsigned int walk(CONTEXT const& c) {
        ULONG_PTR pc, fp, sp;
        registersOf(c, pc, fp, sp);
        unsigned int n = 0;
        m_walk[n++] = pc;
        while (n < MAX_DEPTH) {
            if (fp < sp || fp - sp > (8u << 20) || (fp & (sizeof(void*) - 1)) != 0)
                break;
            ULONG_PTR const* link = reinterpret_cast<ULONG_PTR const*>(fp);
            if (IsBadReadPtr(link, 2 * sizeof(ULONG_PTR)))
                break;
            ULONG_PTR ret = link[1];
            if (ret == 0)
                break;
            m_walk[n++] = ret;
            sp = fp;
            fp = link[0];
        }
        return n;
    }

    static void printModules() {
        HMODULE modules[256];
        DWORD needed = 0;
        if (!K32EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &needed))
            return;
        for (unsigned int i = 0; i < needed / sizeof(HMODULE) && i < 256; ++i) {
            MODULEINFO info;
            char name[MAX_PATH] = "";
            if (!K32GetModuleInformation(GetCurrentProcess(), modules[i], &info, sizeof info))
                continue;
            GetModuleFileNameA(modules[i], name, sizeof name);
            printf("module %llx %lx %s\n",
                   static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(info.lpBaseOfDll)),
                   static_cast<unsigned long>(info.SizeOfImage), name);
        }
    }

    ULONG_PTR m_walk[MAX_DEPTH];
    // The walks taken: each its depth, then its addresses.
    std::vector<ULONG_PTR> m_walks;
    HANDLE m_main;
    HANDLE m_thread;
    LONG volatile m_running;
};
