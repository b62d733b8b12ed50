"""Writing the generated content: each file replaces the old one at once."""

import os
import tempfile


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
