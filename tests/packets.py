"""The wake packet, written out from its layout, and the MACs that the
black-box and examples tests send it for."""

MAC = "00-0D-56-AC-E4-7C"
MAC_BYTES = bytes([0x00, 0x0D, 0x56, 0xAC, 0xE4, 0x7C])
MAC2, MAC2_BYTES = "01-23-45-67-89-ab", bytes([0x01, 0x23, 0x45, 0x67, 0x89, 0xAB])
MAC3, MAC3_BYTES = "FE-DC-BA-98-76-54", bytes([0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54])


def packet(mac, password=b""):
    """The packet for mac (six bytes) and password (up to 8 bytes)."""
    field = password.ljust(8, b"\0") if password else b""
    return b"ZORWolHead" + b"\xff" * 6 + mac * 16 + field + b"ZORWolTail"
