"""Builds the extension of kalo_xls with the project's CMake build (only its target, in build-python/),
with the Python that runs this script, and puts it into the package. The rest is in pyproject.toml."""
import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = ROOT / "build-python"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        f"-DPython3_EXECUTABLE={sys.executable}", "-DKALO_BUILD_TESTS=OFF",
                        "-DKALO_BUILD_BENCHMARKS=OFF", "-DKALO_BUILD_APP=OFF"]
                       + (["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"] if shutil.which("ccache") else []), check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "kalo_xls_python",
                        "-j", str(os.cpu_count() or 1)], check=True)
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        built = next((build / "python" / "kalo_xls").glob("_kalo_xls*.so"))
        self.copy_file(str(built), str(target))


setup(ext_modules=[Extension("kalo_xls._kalo_xls", sources=[])], cmdclass={"build_ext": CMakeBuild},
      # Out of build/, which is the CMake build of the README's commands.
      options={"build": {"build_base": "build-python/setuptools"}, "egg_info": {"egg_base": "build-python"}})
