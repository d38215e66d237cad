"""Reads every stream of the compound files named on the command line with olefile, refusing any
defect it can find, and prints one line per stream: name (character 5 shown as \\5), size, CRC-32."""
import sys
import zlib

import olefile

for path in sys.argv[1:]:
    ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_UNSURE)
    for entry in sorted(ole.listdir(streams=True, storages=False)):
        data = ole.openstream(entry).read()
        name = "/".join(entry).replace("\x05", "\\5")
        print(f"{name}\t{len(data)}\t{zlib.crc32(data)}")
    ole.close()
