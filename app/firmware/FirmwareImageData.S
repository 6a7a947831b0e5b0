/* The firmware image's bytes, included whole from the file the build made. */
	.section .rodata.vq4_firmware,"a"
	.balign 16
	.globl vq4_firmware_image
	.hidden vq4_firmware_image
vq4_firmware_image:
	.incbin FIRMWARE_IMAGE_PATH
	.globl vq4_firmware_image_end
	.hidden vq4_firmware_image_end
vq4_firmware_image_end:
	.section .note.GNU-stack,"",@progbits
