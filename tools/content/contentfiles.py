"""Writing the generated content: each file replaces the old one at once.
Also the source root and a loader for the generators that reuse another
generator's pictures (their file names hold dashes, so they cannot be
imported by name)."""

import importlib.util
import os
import sys
import tempfile

# The opening of a place or model file, up to its first item.
PLACE_HEADER = ('<vantor xmlns:xmime="http://www.w3.org/2005/05/xmlmime" '
                'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
                'xsi:noNamespaceSchemaLocation="http://www.vantor.com/vantor4.xsd" version="4">\n'
                '\t<External>null</External>\n\t<External>nil</External>\n')

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def load(name, path):
    """Runs the Python file at path as a module called name and returns it."""
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module



def write(folder, name, data):
    """Writes data (text or bytes) as folder/name through a temporary file
    in the same folder, readable by everyone."""
    target = os.path.join(folder, name)
    handle, temporary = tempfile.mkstemp(dir=folder, prefix="." + name + ".")
    try:
        with os.fdopen(handle, "wb") as out:
            out.write(data.encode("utf-8") if isinstance(data, str) else data)
        os.chmod(temporary, 0o644)
        os.replace(temporary, target)
    except BaseException:
        os.unlink(temporary)
        raise


def folder_argument(usage, default=None):
    """The one folder (or file) a generator's command line names, or default
    when it names none and a default exists. --help prints the usage to
    standard output and ends with status 0; an option, a second argument or
    a missing one prints it to standard error and ends with status 2."""
    args = sys.argv[1:]
    if args == ["--help"]:
        sys.stdout.write(usage)
        sys.exit(0)
    if len(args) > 1 or (args and args[0].startswith("-")) or (not args and default is None):
        sys.stderr.write(usage)
        sys.exit(2)
    return args[0] if args else default
