// The fuzz targets' precompiled header is built with this empty source.
