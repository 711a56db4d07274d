/* A model of the PCD8544 display controller of 84 x 48 dot displays, as its
 * datasheet describes it, for a firmware run in simavr: the serial interface
 * (bytes from the AVR's SPI, taken while SCE is low, a command or data by D/C
 * at the byte's last bit), reset by RST low, the basic and the extended
 * instruction set (function set's H bit), horizontal and vertical addressing
 * (its V bit), set X and Y address, and data written at the address, which then
 * moves on. The extended instructions (temperature control, bias, Vop) change
 * nothing that the model shows. */
#ifndef TAVRIK_PCD8544_MODEL_H
#define TAVRIK_PCD8544_MODEL_H

#include <stdint.h>

#include "sim_avr.h"
#include "sim_irq.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    PCD8544_COLUMNS = 84,
    PCD8544_BANKS = 6,
    PCD8544_RAM_BYTES = PCD8544_COLUMNS * PCD8544_BANKS,
};

/* The model's inputs, to be connected to the AVR's SPI output and pins. */
enum { PCD8544_SPI_IN = 0, PCD8544_DC_IN, PCD8544_SCE_IN, PCD8544_RST_IN, PCD8544_IRQ_COUNT };

/* The display control's D and E bits: what the glass shows of the RAM. */
typedef enum { PCD8544_BLANK, PCD8544_NORMAL, PCD8544_ALL_ON, PCD8544_INVERSE } pcd8544_mode_t;

typedef struct pcd8544_t {
    avr_irq_t* irq;
    /* Byte 84 * bank + column: bit 0 the top dot of the bank's 8 rows. */
    uint8_t ram[PCD8544_RAM_BYTES];
    uint8_t x, y;        /* the address: column 0 to 83, bank 0 to 5 */
    uint8_t power_down;  /* PD */
    uint8_t vertical;    /* V */
    uint8_t extended;    /* H */
    pcd8544_mode_t mode; /* D and E */
    uint8_t vop, bias, temperature;
    uint8_t dc, sce, rst; /* the pins' levels */
    uint32_t data_bytes;  /* data bytes written since start-up */
    uint32_t ignored;     /* bytes sent while SCE was high or RST low, or address commands out of range */
    /* Called when SCE goes high, the end of a transfer; may be NULL. */
    void (*deselected)(struct pcd8544_t* model, void* param);
    void* param;
} pcd8544_t;

/* Sets the model up at power-on (RAM undefined: filled with 0xA5 here, so that
 * a byte never written shows) and connects it to the AVR: the SPI's output,
 * and D/C, SCE and RST to the pins given, each as port letter and pin number. */
void pcd8544_init(avr_t* avr, pcd8544_t* model);
void pcd8544_connect(avr_t* avr, pcd8544_t* model, char port, int dc_pin, int sce_pin, int rst_pin);

/* The 504 bytes the glass shows, by the display control: RAM, none, all, or inverted. */
void pcd8544_shown(const pcd8544_t* model, uint8_t shown[PCD8544_RAM_BYTES]);

#ifdef __cplusplus
}
#endif

#endif
