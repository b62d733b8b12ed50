"""Writing the generated content: each file replaces the old one at once.
Also the source root and a loader for the generators that reuse another
generator's pictures (their file names hold dashes, so they cannot be
imported by name)."""

import importlib.util
import os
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
