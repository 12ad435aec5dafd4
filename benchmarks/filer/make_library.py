#!/usr/bin/env python3
"""Makes a photo library for the filer's benchmarks: tiny JPEGs with EXIF dates.

    make_library.py <folder> [photos] [folders]

Every photo is the same few-hundred-byte picture with its own EXIF
DateTimeOriginal, so the listing reads real EXIF blocks. Deterministic: the
same arguments give the same files, dates and modification times.
"""
import os
import struct
import subprocess
import sys
import tempfile


def exif_block(taken: str) -> bytes:
    """An APP1 segment holding IFD0 -> EXIF IFD -> DateTimeOriginal."""
    value = taken.encode("ascii") + b"\0"  # 20 bytes
    # Little-endian TIFF: header, IFD0 with one entry (ExifIFDPointer),
    # the EXIF IFD with one entry (DateTimeOriginal), then the text.
    ifd0_at = 8
    exif_ifd_at = ifd0_at + 2 + 12 + 4
    text_at = exif_ifd_at + 2 + 12 + 4
    tiff = b"II*\0" + struct.pack("<I", ifd0_at)
    tiff += struct.pack("<H", 1) + struct.pack("<HHII", 0x8769, 4, 1, exif_ifd_at) + struct.pack("<I", 0)
    tiff += struct.pack("<H", 1) + struct.pack("<HHII", 0x9003, 2, len(value), text_at) + struct.pack("<I", 0)
    tiff += value
    payload = b"Exif\0\0" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload


def base_jpeg() -> bytes:
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "p.jpg")
        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=teal:s=32x24",
                        "-frames:v", "1", "-q:v", "8", out], check=True)
        with open(out, "rb") as f:
            return f.read()


def main() -> None:
    root = sys.argv[1]
    photos = int(sys.argv[2]) if len(sys.argv) > 2 else 50000
    folders = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    jpeg = base_jpeg()
    assert jpeg[:2] == b"\xff\xd8"
    start = 1_600_000_000  # 2020-09-13
    for i in range(photos):
        folder = os.path.join(root, f"album{i % folders:04d}")
        if i < folders:
            os.makedirs(folder, exist_ok=True)
        moment = start + i * 3600
        year, month, day, hour, minute, second = __import__("time").gmtime(moment)[:6]
        taken = f"{year:04d}:{month:02d}:{day:02d} {hour:02d}:{minute:02d}:{second:02d}"
        path = os.path.join(folder, f"IMG_{i:06d}.jpg")
        with open(path, "wb") as f:
            f.write(jpeg[:2] + exif_block(taken) + jpeg[2:])
        os.utime(path, (moment + 86400, moment + 86400))


if __name__ == "__main__":
    main()
