// macOS: each process's open files through libproc (the user's own
// processes answer), with their open flags.

#include "file_writer_probe.h"

#include <QFile>

#include <fcntl.h>
#include <libproc.h>
#include <sys/proc_info.h>
#include <sys/stat.h>
#include <vector>

namespace corvane::workspace {

bool FileWriterProbe::heldOpenForWriting(const QString& path)
{
    struct stat file { };
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    // With a null buffer the call only reports how many processes there are. The 64 spare places
    // below leave room for processes started before the second call.
    const int count = ::proc_listallpids(nullptr, 0);
    if (count <= 0)
        return false;
    std::vector<pid_t> pids(size_t(count) + 64);
    const int listed = ::proc_listallpids(pids.data(), int(pids.size() * sizeof(pid_t)));
    for (int p = 0; p < listed; ++p) {
        // The same two-step pattern in bytes: first the size needed, then the list, with 16 spare
        // entries for files opened in between.
        const int bytes = ::proc_pidinfo(pids[size_t(p)], PROC_PIDLISTFDS, 0, nullptr, 0);
        if (bytes <= 0)
            continue;
        std::vector<proc_fdinfo> descriptors(size_t(bytes) / sizeof(proc_fdinfo) + 16);
        const int filled = ::proc_pidinfo(
            pids[size_t(p)], PROC_PIDLISTFDS, 0, descriptors.data(), int(descriptors.size() * sizeof(proc_fdinfo)));
        // The result is a byte count, so it is divided by the entry size; a process that ended
        // meanwhile gives zero or less and so no entries.
        for (int d = 0; d < int(size_t(filled > 0 ? filled : 0) / sizeof(proc_fdinfo)); ++d) {
            if (descriptors[size_t(d)].proc_fdtype != PROX_FDTYPE_VNODE)
                continue;
            vnode_fdinfowithpath vnode {};
            // A shorter answer means the structure was not filled, for example because the
            // descriptor was closed meanwhile.
            if (::proc_pidfdinfo(
                    pids[size_t(p)], descriptors[size_t(d)].proc_fd, PROC_PIDFDVNODEPATHINFO, &vnode, sizeof vnode)
                != int(sizeof vnode))
                continue;
            const vinfo_stat& opened = vnode.pvip.vip_vi.vi_stat;
            // fi_openflags holds the kernel's form of the flags, in which FWRITE is a bit of its
            // own, set for write-only and read-write alike.
            if (opened.vst_ino == file.st_ino && dev_t(opened.vst_dev) == file.st_dev
                && (vnode.pfi.fi_openflags & FWRITE) != 0)
                return true;
        }
    }
    return false;
}

} // namespace corvane::workspace
