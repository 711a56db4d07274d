#include "pcd8544_model.h"

#include <string.h>

#include "avr_ioport.h"
#include "avr_spi.h"

/* The state that RST low sets, as the datasheet lists it after reset: power-down,
 * horizontal addressing, the basic instruction set, the display blank, address
 * 0, and temperature coefficient, bias and Vop 0. The RAM is not touched. */
static void reset(pcd8544_t* m) {
    m->power_down = 1;
    m->vertical = 0;
    m->extended = 0;
    m->mode = PCD8544_BLANK;
    m->x = 0;
    m->y = 0;
    m->temperature = 0;
    m->bias = 0;
    m->vop = 0;
}

static void command(pcd8544_t* m, uint8_t c) {
    if (c == 0x00) return;    /* NOP, in either instruction set */
    if ((c & 0xF8) == 0x20) { /* function set: 0 0 1 0 0 PD V H */
        m->power_down = (c >> 2) & 1;
        m->vertical = (c >> 1) & 1;
        m->extended = c & 1;
        return;
    }
    if (!m->extended) {
        if ((c & 0xFA) == 0x08) { /* display control: 0 0 0 0 1 D 0 E */
            m->mode = (pcd8544_mode_t)(((c >> 2) & 1) << 0 | (c & 1) << 1);
            /* D E: 0 0 blank, 1 0 normal, 0 1 all on, 1 1 inverse */
            return;
        }
        if ((c & 0xF8) == 0x40) { /* set Y: 0 1 0 0 0 Y2 Y1 Y0, 0 to 5 */
            if ((c & 7) < PCD8544_BANKS)
                m->y = c & 7;
            else
                ++m->ignored;
            return;
        }
        if (c & 0x80) { /* set X: 1 X6 ... X0, 0 to 83 */
            if ((c & 0x7F) < PCD8544_COLUMNS)
                m->x = c & 0x7F;
            else
                ++m->ignored;
            return;
        }
    } else {
        if ((c & 0xFC) == 0x04) { /* temperature control: 0 0 0 0 0 1 TC1 TC0 */
            m->temperature = c & 3;
            return;
        }
        if ((c & 0xF8) == 0x10) { /* bias system: 0 0 0 1 0 BS2 BS1 BS0 */
            m->bias = c & 7;
            return;
        }
        if (c & 0x80) { /* set Vop: 1 Vop6 ... Vop0 */
            m->vop = c & 0x7F;
            return;
        }
    }
    ++m->ignored; /* reserved for test modes, or for nothing */
}

/* The byte goes to the RAM at the address, which then moves on: along the bank
 * and to the next bank (horizontal), or down the column and to the next column
 * (vertical), back to 0 after the last. */
static void data(pcd8544_t* m, uint8_t d) {
    m->ram[m->y * PCD8544_COLUMNS + m->x] = d;
    ++m->data_bytes;
    if (!m->vertical) {
        if (++m->x == PCD8544_COLUMNS) {
            m->x = 0;
            if (++m->y == PCD8544_BANKS) m->y = 0;
        }
    } else {
        if (++m->y == PCD8544_BANKS) {
            m->y = 0;
            if (++m->x == PCD8544_COLUMNS) m->x = 0;
        }
    }
}

/* A byte the SPI has shifted out; D/C is sampled with its eighth bit. */
static void spi_hook(avr_irq_t* irq, uint32_t value, void* param) {
    (void)irq;
    pcd8544_t* m = (pcd8544_t*)param;
    if (m->sce || !m->rst) {
        ++m->ignored;
        return;
    }
    if (m->dc)
        data(m, (uint8_t)value);
    else
        command(m, (uint8_t)value);
}

static void dc_hook(avr_irq_t* irq, uint32_t value, void* param) {
    (void)irq;
    ((pcd8544_t*)param)->dc = value != 0;
}

static void sce_hook(avr_irq_t* irq, uint32_t value, void* param) {
    (void)irq;
    pcd8544_t* m = (pcd8544_t*)param;
    const uint8_t was = m->sce;
    m->sce = value != 0;
    if (!was && m->sce && m->deselected) m->deselected(m, m->param);
}

static void rst_hook(avr_irq_t* irq, uint32_t value, void* param) {
    (void)irq;
    pcd8544_t* m = (pcd8544_t*)param;
    m->rst = value != 0;
    if (!m->rst) reset(m);
}

static const char* irq_names[PCD8544_IRQ_COUNT] = {"8<pcd8544.spi", "<pcd8544.dc", "<pcd8544.sce", "<pcd8544.rst"};

void pcd8544_init(avr_t* avr, pcd8544_t* m) {
    memset(m, 0, sizeof *m);
    memset(m->ram, 0xA5, sizeof m->ram);
    reset(m);
    m->sce = 1;
    m->rst = 1;
    m->irq = avr_alloc_irq(&avr->irq_pool, 0, PCD8544_IRQ_COUNT, irq_names);
    avr_irq_register_notify(m->irq + PCD8544_SPI_IN, spi_hook, m);
    avr_irq_register_notify(m->irq + PCD8544_DC_IN, dc_hook, m);
    avr_irq_register_notify(m->irq + PCD8544_SCE_IN, sce_hook, m);
    avr_irq_register_notify(m->irq + PCD8544_RST_IN, rst_hook, m);
}

void pcd8544_connect(avr_t* avr, pcd8544_t* m, char port, int dc_pin, int sce_pin, int rst_pin) {
    /* simavr's ioctl numbers are characters shifted into a 32-bit word. */
    const uint32_t spi = (uint32_t)AVR_IOCTL_SPI_GETIRQ(0); /* the first SPI: 0, not '0' */
    const uint32_t pins = (uint32_t)AVR_IOCTL_IOPORT_GETIRQ(port);
    avr_connect_irq(avr_io_getirq(avr, spi, SPI_IRQ_OUTPUT), m->irq + PCD8544_SPI_IN);
    avr_connect_irq(avr_io_getirq(avr, pins, dc_pin), m->irq + PCD8544_DC_IN);
    avr_connect_irq(avr_io_getirq(avr, pins, sce_pin), m->irq + PCD8544_SCE_IN);
    avr_connect_irq(avr_io_getirq(avr, pins, rst_pin), m->irq + PCD8544_RST_IN);
}

void pcd8544_shown(const pcd8544_t* m, uint8_t shown[PCD8544_RAM_BYTES]) {
    for (int i = 0; i < PCD8544_RAM_BYTES; ++i) {
        switch (m->power_down ? PCD8544_BLANK : m->mode) {
        case PCD8544_BLANK: shown[i] = 0x00; break;
        case PCD8544_NORMAL: shown[i] = m->ram[i]; break;
        case PCD8544_ALL_ON: shown[i] = 0xFF; break;
        case PCD8544_INVERSE: shown[i] = (uint8_t)~m->ram[i]; break;
        }
    }
}
