/* Shows the images of a tavrik-cli listing one after another on an 84 x 48
 * display with a PCD8544 controller (the Nokia 5110 kind), driven over an AVR's
 * SPI. The images are built in, as the arrays tavrik_image_1, tavrik_image_2 ...
 * of "tavrik-cli image --format c --progmem -o images.h BITMAP..."; the Makefile
 * beside this file lists them in IMAGE_TABLE.
 *
 * Wiring, for an ATmega328P (an Arduino Uno's or Nano's pin in brackets):
 *   PB0 (D8)  -> RST     PB1 (D9)  -> D/C     PB2 (D10) -> SCE (CE, CS)
 *   PB3 (D11) -> DIN     PB5 (D13) -> CLK     3.3 V supply and logic, or
 *   level shifters: the controller takes no 5 V. */
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <stdint.h>
#include <util/delay.h>

#include "images.h"

#ifndef IMAGE_TABLE
#error "IMAGE_TABLE lists the header's arrays: -DIMAGE_TABLE=tavrik_image_1,tavrik_image_2"
#endif
#ifndef SHOW_MS
#define SHOW_MS 2000 /* how long each image stays */
#endif

#define RST PB0
#define DC PB1
#define SCE PB2 /* also the SPI's SS pin: as an output it keeps the SPI master */
#define MOSI PB3
#define SCK PB5

enum { COLUMNS = 84, BANKS = 6, IMAGE_BYTES = COLUMNS * BANKS };

/* Each image is 6 banks of 84 column bytes, bit 0 the top dot: the order in
 * which the controller's horizontal addressing fills its memory. */
static const unsigned char* const images[] = {IMAGE_TABLE};

static void send(uint8_t byte) {
    SPDR = byte;
    while (!(SPSR & _BV(SPIF))) {
    }
}

static void commands(const uint8_t* list, uint8_t count) {
    PORTB &= (uint8_t)~_BV(DC);
    PORTB &= (uint8_t)~_BV(SCE);
    while (count--) send(*list++);
    PORTB |= _BV(SCE);
}

static void start_display(void) {
    DDRB |= _BV(RST) | _BV(DC) | _BV(SCE) | _BV(MOSI) | _BV(SCK);
    PORTB |= _BV(SCE) | _BV(RST);
    SPCR = _BV(SPE) | _BV(MSTR); /* mode 0, F_CPU / 4: the controller takes up to 4 Mbit/s */
    PORTB &= (uint8_t)~_BV(RST); /* a reset pulse is needed after power-on */
    _delay_us(10);
    PORTB |= _BV(RST);
    static const uint8_t setup[] = {
        0x21,        /* function set: chip active, horizontal addressing, extended instructions */
        0x80 | 0x3F, /* Vop, the contrast: adjust for the glass at hand */
        0x04,        /* temperature coefficient 0 */
        0x14,        /* bias 1:48 */
        0x20,        /* function set: basic instructions */
        0x0C,        /* display control: normal, a set bit a dark dot */
    };
    commands(setup, sizeof setup);
}

static void show(const unsigned char* image) {
#ifdef COLUMN_BY_COLUMN
    /* Vertical addressing: down each column's 6 banks, then the next column,
     * as a firmware that draws column by column sends them. */
    static const uint8_t home[] = {0x22, 0x80, 0x40}; /* vertical addressing, X 0, Y 0 */
#else
    static const uint8_t home[] = {0x20, 0x80, 0x40}; /* horizontal addressing, X 0, Y 0 */
#endif
    commands(home, sizeof home);
    PORTB |= _BV(DC);
    PORTB &= (uint8_t)~_BV(SCE);
#ifdef COLUMN_BY_COLUMN
    for (uint8_t column = 0; column < COLUMNS; ++column)
        for (uint8_t bank = 0; bank < BANKS; ++bank) send(pgm_read_byte(&image[bank * COLUMNS + column]));
#else
    for (uint16_t i = 0; i < IMAGE_BYTES; ++i) send(pgm_read_byte(&image[i]));
#endif
    PORTB |= _BV(SCE);
}

int main(void) {
    start_display();
    for (;;) {
        for (uint8_t i = 0; i < sizeof images / sizeof images[0]; ++i) {
            show(images[i]);
            _delay_ms(SHOW_MS);
        }
    }
}
