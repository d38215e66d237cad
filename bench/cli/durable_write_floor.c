/* The floor under `kalo N --out DIR`: the least a process does to put a file of the same size durably
 * in place, as the exporter's file writer does it. It fills a buffer of that many bytes, writes it to
 * a new temporary file beside the target, flushes it to the disk, renames it over the target and
 * flushes the folder. Written in C and linked with the C library alone, so that it starts as cheaply
 * as a program can here.
 *
 *   durable_write_floor DIR [BYTES]     (BYTES: 397824 by default, the size of Kalo_250.XLS)
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static int fail(const char* what, const char* path) {
    perror(what);
    fprintf(stderr, "durable_write_floor: %s\n", path);
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: durable_write_floor DIR [BYTES]\n");
        return 2;
    }
    const size_t size = argc == 3 ? strtoul(argv[2], NULL, 10) : 397824;
    unsigned char* data = malloc(size);
    if (size > 0 && !data) return fail("malloc", argv[1]);
    /* Every byte written, as an export writes every byte of its file. */
    for (size_t i = 0; i < size; ++i) data[i] = (unsigned char)(i * 131u + (i >> 9));

    char temporary[4096];
    char target[4096];
    snprintf(temporary, sizeof temporary, "%s/.floor.bin.%ld.tmp", argv[1], (long)getpid());
    snprintf(target, sizeof target, "%s/floor.bin", argv[1]);
    const int file = open(temporary, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0) return fail("open", temporary);
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(file, data + done, size - done);
        if (n <= 0) return fail("write", temporary);
        done += (size_t)n;
    }
    if (fsync(file) != 0 || close(file) != 0) return fail("fsync", temporary);
    if (rename(temporary, target) != 0) return fail("rename", target);
    const int folder = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    free(data);
    return 0;
}
