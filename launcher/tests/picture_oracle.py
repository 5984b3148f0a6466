"""Pillow as the independent reader and writer of the launcher's picture files.

read PATH                     prints "MODE WIDTH HEIGHT HEX" (pixels from the top row, as seen)
write PATH MODE W H HEX [rle] writes the picture (a .tga or .bmp by the path), RLE for targa
"""
import sys

from PIL import Image


def main():
    if sys.argv[1] == "read":
        im = Image.open(sys.argv[2])
        im.load()
        print(im.mode, im.size[0], im.size[1], im.tobytes().hex())
        return
    path, mode, w, h, data = sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
    im = Image.frombytes(mode, (w, h), bytes.fromhex(data))
    if path.lower().endswith(".tga"):
        im.save(path, compression="tga_rle" if sys.argv[7:] == ["rle"] else None)
    else:
        im.save(path)


if __name__ == "__main__":
    main()
