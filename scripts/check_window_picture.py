"""Whether a file is the picture of qorcontrol's main window that the program saves at a job's end
(QORCONTROL_SCREENSHOT): a PNG at least 600 x 400 pixels large that shows more than one colour, since a
window not drawn shows one. Prints the picture's size, or why it is no such picture and ends with 1.
Usage: /usr/bin/python3 scripts/check_window_picture.py FILE"""
import sys

from PIL import Image

MIN_WIDTH, MIN_HEIGHT = 600, 400


def look(path):
    """(True, the picture's size) for such a picture, else (False, why not)."""
    try:
        with Image.open(path) as picture:
            picture.load()
            size = f"{picture.width} x {picture.height}"
            if picture.format != "PNG":
                return False, f"{path} is a {picture.format} file, no PNG"
            if picture.width < MIN_WIDTH or picture.height < MIN_HEIGHT:
                return False, f"{path} is only {size} pixels"
            if picture.convert("RGB").getcolors(1):
                return False, f"{path} shows one colour"
            return True, f"{size} PNG"
    except FileNotFoundError:
        return False, f"{path} was not saved"
    except OSError as error:  # empty, cut short or no picture at all
        return False, f"{path} is no picture: {error}"


def main():
    shown, text = look(sys.argv[1])
    print(text)
    return 0 if shown else 1


if __name__ == "__main__":
    sys.exit(main())
