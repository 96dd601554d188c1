<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>CommandLine</name>
    <message>
        <source>Show this help and exit.</source>
        <translation>Muestra esta ayuda y termina.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Muestra la versión y termina.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argumento inesperado &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos; for more information.
</source>
        <translation>%1: %2
Pruebe &apos;%1 --help&apos; para más información.
</translation>
    </message>
    <message>
        <source>Watches the machine&apos;s physical memory and frees it on demand or on a schedule.</source>
        <translation>Vigila la memoria física del equipo y la libera cuando se le pide o cada cierto tiempo.</translation>
    </message>
    <message>
        <source>Start hidden behind the notification-area icon (shown normally where the desktop has no notification area).</source>
        <translation>Empieza oculto tras el icono del área de notificación (se muestra como siempre donde el escritorio no tiene área de notificación).</translation>
    </message>
    <message>
        <source>Free memory once, print what was freed, and exit. Needs no display.</source>
        <translation>Libera memoria una vez, escribe lo que se liberó y termina. No necesita pantalla.</translation>
    </message>
    <message>
        <source>With --optimise: print the technical detail of what the kernel was asked and what it did.</source>
        <translation>Con --optimise: escribe el detalle técnico de lo que se pidió al núcleo y de lo que hizo.</translation>
    </message>
    <message>
        <source>--optimise opens no window, so --minimized cannot go with it.</source>
        <translation>--optimise no abre ninguna ventana, así que --minimized no puede ir con él.</translation>
    </message>
    <message>
        <source>--verbose goes with --optimise only.</source>
        <translation>--verbose solo va con --optimise.</translation>
    </message>
    <message>
        <source>The form definition (.kfm) to open.</source>
        <translation>La definición de formulario (.kfm) que se abre.</translation>
    </message>
    <message>
        <source>Print the N largest applications (10 by default) and exit. Needs no display.</source>
        <translation>Escribe las N aplicaciones que más memoria usan (10 si no se indica) y termina. No necesita pantalla.</translation>
    </message>
    <message>
        <source>Watch for low memory, print each warning as one line, and run until interrupted. Needs no display.</source>
        <translation>Vigila si falta memoria, escribe cada aviso en una línea y sigue hasta que se le interrumpa. No necesita pantalla.</translation>
    </message>
    <message>
        <source>With --optimise, free the memory of this application alone (its id as --top lists it).</source>
        <translation>Con --optimise, libera solo la memoria de esta aplicación (su identificador tal como lo muestra --top).</translation>
    </message>
    <message>
        <source>With --top, how many applications.</source>
        <translation>Con --top, cuántas aplicaciones.</translation>
    </message>
    <message>
        <source>--top takes a count of applications greater than 0, not &apos;%1&apos;.</source>
        <translation>--top admite un número de aplicaciones mayor que 0, no &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>--top opens no window and frees nothing: it goes alone, or with --json.</source>
        <translation>--top no abre ninguna ventana ni libera nada: va solo o con --json.</translation>
    </message>
    <message>
        <source>--watch opens no window and frees nothing: it goes alone, or with --json.</source>
        <translation>--watch no abre ninguna ventana ni libera nada: va solo o con --json.</translation>
    </message>
    <message>
        <source>--app goes with --optimise and names an application.</source>
        <translation>--app va con --optimise y nombra una aplicación.</translation>
    </message>
    <message>
        <source>Pause this application (its id as --top lists it): its processes stop where they are, nothing is killed. Needs no display.</source>
        <translation>Pausa esta aplicación (su identificador tal como lo muestra --top): sus procesos se detienen donde están y no se cierra ninguno. No necesita pantalla.</translation>
    </message>
    <message>
        <source>Resume an application paused before. Needs no display.</source>
        <translation>Reanuda una aplicación pausada antes. No necesita pantalla.</translation>
    </message>
    <message>
        <source>--pause and --resume go alone and name an application.</source>
        <translation>--pause y --resume van solas y nombran una aplicación.</translation>
    </message>
    <message>
        <source>With --top or --history, print one JSON object instead of a table; with --watch, one JSON object a line.</source>
        <translation>Con --top o --history, escribe un objeto JSON en lugar de una tabla; con --watch, un objeto JSON por línea.</translation>
    </message>
    <message>
        <source>Print the memory of the last day as Kestro kept it, one line a minute with the five largest applications, and exit. Needs no display.</source>
        <translation>Escribe la memoria del último día tal como Kestro la guardó, una línea por minuto con las cinco aplicaciones más grandes, y termina. No necesita pantalla.</translation>
    </message>
    <message>
        <source>With --history, print comma-separated values instead of a table.</source>
        <translation>Con --history, escribe valores separados por comas en lugar de una tabla.</translation>
    </message>
    <message>
        <source>--history opens no window and frees nothing: it goes alone, or with --json or --csv.</source>
        <translation>--history no abre ninguna ventana ni libera nada: va solo, con --json o con --csv.</translation>
    </message>
    <message>
        <source>--csv goes with --history.</source>
        <translation>--csv va con --history.</translation>
    </message>
    <message>
        <source>--json goes with --top, --watch or --history.</source>
        <translation>--json va con --top, --watch o --history.</translation>
    </message>
</context>
<context>
    <name>DesignerWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Open Form...</source>
        <translation>&amp;Abrir formulario...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Guardar</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edición</translation>
    </message>
    <message>
        <source>Select &amp;All Buttons</source>
        <translation>Seleccionar &amp;todos los botones</translation>
    </message>
    <message>
        <source>Select &amp;None</source>
        <translation>Seleccionar &amp;ninguno</translation>
    </message>
    <message>
        <source>The form &quot;%1&quot; cannot be opened.
%2</source>
        <translation>No se puede abrir el formulario &quot;%1&quot;.
%2</translation>
    </message>
    <message>
        <source>Opened %1</source>
        <translation>Abierto %1</translation>
    </message>
    <message>
        <source>Open Form</source>
        <translation>Abrir formulario</translation>
    </message>
    <message>
        <source>Kestro forms (*.kfm);;All files (*)</source>
        <translation>Formularios de Kestro (*.kfm);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>The form &quot;%1&quot; cannot be saved.
%2
The file on disk is as it was; your changes are still here.</source>
        <translation>No se puede guardar el formulario &quot;%1&quot;.
%2
El archivo del disco quedó como estaba; sus cambios siguen aquí.</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Guardado %1</translation>
    </message>
    <message>
        <source>The form &quot;%1&quot; has unsaved changes.
Save them first?</source>
        <translation>El formulario &quot;%1&quot; tiene cambios sin guardar.
¿Guardarlos primero?</translation>
    </message>
    <message>
        <source>Open a form with File &gt; Open Form...</source>
        <translation>Abra un formulario con Archivo &gt; Abrir formulario...</translation>
    </message>
    <message>
        <source>This form has no skinned buttons.</source>
        <translation>Este formulario no tiene botones con aspecto.</translation>
    </message>
    <message>
        <source>Click a button to select it; Ctrl+click selects more.</source>
        <translation>Haga clic en un botón para seleccionarlo; Ctrl+clic selecciona más.</translation>
    </message>
    <message>
        <source>%1[*] - %2</source>
        <translation>%1[*] - %2</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Guardar &amp;como...</translation>
    </message>
    <message>
        <source>Save Form As</source>
        <translation>Guardar formulario como</translation>
    </message>
    <message>
        <source>%1 selected. Press a style to give it to the button.</source>
        <translation>%1 seleccionado. Pulse un estilo para dárselo al botón.</translation>
    </message>
    <message numerus="yes">
        <source>%n button(s) selected. Press a style to give it to all of them.</source>
        <translation>
            <numerusform>%n botón seleccionado. Pulse un estilo para dárselo.</numerusform>
            <numerusform>%n botones seleccionados. Pulse un estilo para dárselo a todos.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DetailsTexts</name>
    <message>
        <source>Details</source>
        <translation>Detalles</translation>
    </message>
    <message>
        <source>Click for the memory details (F2)</source>
        <translation>Pulse para ver los detalles de memoria (F2)</translation>
    </message>
    <message>
        <source>Other users&apos; processes are measured by their resident memory: pages they share are counted once for each.</source>
        <translation>Los procesos de otros usuarios se miden por su memoria residente: las páginas que comparten se cuentan una vez por cada uno.</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Aplicación</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Memoria</translation>
    </message>
    <message>
        <source>Anonymous</source>
        <translation>Anónima</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Archivos</translation>
    </message>
    <message>
        <source>Swap</source>
        <translation>Intercambio</translation>
    </message>
    <message>
        <source>PID</source>
        <translation>PID</translation>
    </message>
    <message>
        <source>Command line</source>
        <translation>Línea de órdenes</translation>
    </message>
    <message>
        <source>Session</source>
        <translation>Sesión</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>%1 (other users)</source>
        <translation>%1 (otros usuarios)</translation>
    </message>
    <message>
        <source>Memory details</source>
        <translation>Detalles de memoria</translation>
    </message>
    <message>
        <source>Last hour</source>
        <translation>Última hora</translation>
    </message>
    <message>
        <source>Last day</source>
        <translation>Último día</translation>
    </message>
    <message>
        <source>Total %1, available %2</source>
        <translation>Total %1, disponible %2</translation>
    </message>
    <message>
        <source>Memory pressure: unavailable (this kernel gives no pressure information)</source>
        <translation>Presión de memoria: no disponible (este núcleo no da información de presión)</translation>
    </message>
    <message>
        <source>Memory pressure: unavailable (the pressure file cannot be read)</source>
        <translation>Presión de memoria: no disponible (no se puede leer el archivo de presión)</translation>
    </message>
    <message>
        <source>Processes</source>
        <translation>Procesos</translation>
    </message>
    <message>
        <source>Processes of %1</source>
        <translation>Procesos de %1</translation>
    </message>
    <message>
        <source>In use</source>
        <translation>En uso</translation>
    </message>
    <message>
        <source>Cache</source>
        <translation>Caché</translation>
    </message>
    <message>
        <source>Pressure</source>
        <translation>Presión</translation>
    </message>
    <message>
        <source>No pressure information</source>
        <translation>Sin información de presión</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Id</translation>
    </message>
    <message>
        <source>Own data</source>
        <translation>Datos propios</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Archivos</translation>
    </message>
    <message>
        <source>Change (10 min)</source>
        <translation>Cambio (10 min)</translation>
    </message>
    <message>
        <source>The memory the application holds in all</source>
        <translation>Toda la memoria que ocupa la aplicación</translation>
    </message>
    <message>
        <source>Memory the application fills with data of its own (anonymous memory)</source>
        <translation>Memoria que la aplicación llena con datos propios (memoria anónima)</translation>
    </message>
    <message>
        <source>Files the application has read into memory, and memory it shares</source>
        <translation>Archivos que la aplicación ha leído en memoria, y memoria que comparte</translation>
    </message>
    <message>
        <source>The application&apos;s memory moved out to swap</source>
        <translation>Memoria de la aplicación llevada al área de intercambio</translation>
    </message>
    <message>
        <source>How much its memory grew or shrank in the last 10 minutes</source>
        <translation>Cuánto creció o disminuyó su memoria en los últimos 10 minutos</translation>
    </message>
    <message>
        <source>Filter by name or id</source>
        <translation>Filtrar por nombre o identificador</translation>
    </message>
    <message>
        <source>Memory pressure (last 10 s): some programs waited %1 % of the time, all at once %2 %</source>
        <translation>Presión de memoria (últimos 10 s): algún programa esperó el %1 % del tiempo, todos a la vez el %2 %</translation>
    </message>
    <message>
        <source>Gathered so far: %1</source>
        <translation>Reunido hasta ahora: %1</translation>
    </message>
    <message>
        <source>Gathering: no second recorded yet</source>
        <translation>Reuniendo datos: aún no hay ningún segundo registrado</translation>
    </message>
    <message>
        <source>Gathering: the first minute is not complete yet</source>
        <translation>Reuniendo datos: el primer minuto aún no está completo</translation>
    </message>
    <message>
        <source>Applications</source>
        <translation>Aplicaciones</translation>
    </message>
    <message>
        <source>Memory over time</source>
        <translation>Memoria a lo largo del tiempo</translation>
    </message>
    <message>
        <source>Largest applications:</source>
        <translation>Aplicaciones más grandes:</translation>
    </message>
    <message>
        <source>Nothing recorded from %1 to %2 (Kestro was not running)</source>
        <translation>Nada registrado de %1 a %2 (Kestro no estaba en marcha)</translation>
    </message>
    <message>
        <source>Kernel</source>
        <translation>Núcleo</translation>
    </message>
    <message>
        <source>Page cache and buffers</source>
        <translation>Caché de archivos y búferes</translation>
    </message>
    <message>
        <source>Shared memory and tmpfs</source>
        <translation>Memoria compartida y tmpfs</translation>
    </message>
    <message>
        <source>Compressed swap</source>
        <translation>Intercambio comprimido</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>Libre</translation>
    </message>
    <message>
        <source>Could not be attributed</source>
        <translation>No se pudo atribuir</translation>
    </message>
    <message>
        <source>What the applications in the list hold, their files in memory included</source>
        <translation>Lo que ocupan las aplicaciones de la lista, con sus archivos en memoria</translation>
    </message>
    <message>
        <source>Your session&apos;s shell and services</source>
        <translation>El entorno y los servicios de su sesión</translation>
    </message>
    <message>
        <source>The system&apos;s services and other users</source>
        <translation>Los servicios del sistema y los demás usuarios</translation>
    </message>
    <message>
        <source>The kernel&apos;s own memory (slab, page tables, stacks) that no row above holds</source>
        <translation>La memoria propia del núcleo (slab, tablas de páginas, pilas) que no ocupa ninguna fila anterior</translation>
    </message>
    <message>
        <source>Files kept in memory that no row above holds; given back when memory is needed</source>
        <translation>Archivos guardados en memoria que no ocupa ninguna fila anterior; se devuelven cuando hace falta memoria</translation>
    </message>
    <message>
        <source>Shared memory and files in tmpfs that no row above holds</source>
        <translation>Memoria compartida y archivos en tmpfs que no ocupa ninguna fila anterior</translation>
    </message>
    <message>
        <source>What swap compressed in RAM (zram, zswap) takes of it</source>
        <translation>Lo que ocupa en la RAM el intercambio comprimido (zram, zswap)</translation>
    </message>
    <message>
        <source>Memory nothing uses</source>
        <translation>Memoria que nada usa</translation>
    </message>
    <message>
        <source>What the kernel&apos;s figures leave over: memory drivers and the kernel use that no figure names</source>
        <translation>Lo que sobra de las cifras del núcleo: memoria que usan los controladores y el núcleo sin que ninguna cifra la nombre</translation>
    </message>
    <message>
        <source>Swap in use %1: %2 of it is compressed in RAM, where it takes %3 (%4)</source>
        <translation>Intercambio en uso %1: %2 está comprimido en la RAM, donde ocupa %3 (%4)</translation>
    </message>
    <message>
        <source>%1 of it is compressed in RAM, where it takes %2</source>
        <translation>%1 está comprimido en la RAM, donde ocupa %2</translation>
    </message>
    <message>
        <source>Over time</source>
        <translation>A lo largo del tiempo</translation>
    </message>
    <message>
        <source>Where it is now</source>
        <translation>Dónde está ahora</translation>
    </message>
    <message>
        <source>Where the memory is now</source>
        <translation>Dónde está la memoria ahora</translation>
    </message>
    <message>
        <source>Part</source>
        <translation>Parte</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamaño</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Proporción</translation>
    </message>
    <message>
        <source>Not read yet</source>
        <translation>Aún sin leer</translation>
    </message>
</context>
<context>
    <name>HistoryCommand</name>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>In use</source>
        <translation>En uso</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>Disponible</translation>
    </message>
    <message>
        <source>Cache</source>
        <translation>Caché</translation>
    </message>
    <message>
        <source>Swap</source>
        <translation>Intercambio</translation>
    </message>
    <message>
        <source>Compressed</source>
        <translation>Comprimida</translation>
    </message>
    <message>
        <source>Pressure</source>
        <translation>Presión</translation>
    </message>
    <message>
        <source>Largest applications</source>
        <translation>Aplicaciones más grandes</translation>
    </message>
    <message>
        <source>Nothing recorded from %1 to %2 (Kestro was not running)</source>
        <translation>Nada registrado de %1 a %2 (Kestro no estaba en marcha)</translation>
    </message>
    <message>
        <source>No history is kept yet: %1 does not exist.</source>
        <translation>Aún no hay historial guardado: %1 no existe.</translation>
    </message>
</context>
<context>
    <name>HistoryFile</name>
    <message>
        <source>damaged or cut short</source>
        <translation>dañado o incompleto</translation>
    </message>
    <message>
        <source>not a history file of Kestro&apos;s</source>
        <translation>no es un archivo de historial de Kestro</translation>
    </message>
    <message>
        <source>written in a format this Kestro does not read</source>
        <translation>escrito en un formato que esta versión de Kestro no lee</translation>
    </message>
    <message>
        <source>larger than 1 MB</source>
        <translation>mayor de 1 MB</translation>
    </message>
    <message>
        <source>The history file %1 could not be read (%2): it was set aside as %3, and a new history begins.</source>
        <translation>No se pudo leer el archivo de historial %1 (%2): se ha apartado como %3 y empieza un historial nuevo.</translation>
    </message>
    <message>
        <source>The history file %1 could not be read (%2) nor set aside (%3): a new history begins.</source>
        <translation>No se pudo leer el archivo de historial %1 (%2) ni apartarlo (%3): empieza un historial nuevo.</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>Configuration</source>
        <comment>settings window title</comment>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Total memory RAM of the system </source>
        <translation>Memoria total RAM del sistema </translation>
    </message>
    <message>
        <source>Memory RAM free </source>
        <translation>Memoria RAM libre </translation>
    </message>
    <message>
        <source>Memory RAM in use </source>
        <translation>Memoria RAM en uso </translation>
    </message>
    <message>
        <source>Optimize memory RAM</source>
        <translation>Optimizar memoria RAM</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Configuracion</translation>
    </message>
    <message>
        <source>Go to web site of Kestro</source>
        <translation>Visitar sitio web de Kestro</translation>
    </message>
    <message>
        <source>Start Kestro with the system</source>
        <translation>Iniciar Kestro con el sistema.</translation>
    </message>
    <message>
        <source>Optimize automatically , for deactivate 0 Min(s).</source>
        <translation>Optimizar automaticamente , para desactivar 0 Min(s).</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mostrar</translation>
    </message>
    <message>
        <source>Optimize</source>
        <translation>Optimizar</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>In use: %1 of %2 (%3 %)</source>
        <translation>En uso: %1 de %2 (%3 %)</translation>
    </message>
    <message>
        <source>Optimize when memory in use reaches</source>
        <translation>Optimizar cuando la memoria en uso llegue al</translation>
    </message>
</context>
<context>
    <name>OptimiseCommand</name>
    <message>
        <source>No running application has the id %1. &apos;kestro --top&apos; lists the running applications and their ids.</source>
        <translation>Ninguna aplicación en marcha tiene el identificador %1. &apos;kestro --top&apos; lista las aplicaciones en marcha y sus identificadores.</translation>
    </message>
    <message>
        <source>The application %1 does not run as a unit of its own: its memory cannot be freed alone.</source>
        <translation>La aplicación %1 no se ejecuta como una unidad propia: su memoria no se puede liberar por separado.</translation>
    </message>
</context>
<context>
    <name>PauseTexts</name>
    <message>
        <source>kestro: %1 cannot be paused: %2</source>
        <translation>kestro: no se puede pausar %1: %2</translation>
    </message>
    <message>
        <source>kestro: %1 cannot be resumed: %2</source>
        <translation>kestro: no se puede reanudar %1: %2</translation>
    </message>
    <message>
        <source>the system refused it (%1).</source>
        <translation>el sistema lo rechazó (%1).</translation>
    </message>
    <message>
        <source>%1 was paused already.</source>
        <translation>%1 ya estaba en pausa.</translation>
    </message>
    <message>
        <source>Paused %1: its processes stay where they are, stopped, until &apos;kestro --resume %1&apos;.</source>
        <translation>%1 en pausa: sus procesos siguen donde están, detenidos, hasta &apos;kestro --resume %1&apos;.</translation>
    </message>
    <message>
        <source>Resumed %1.</source>
        <translation>%1 reanudada.</translation>
    </message>
    <message>
        <source>Paused applications</source>
        <translation>Aplicaciones en pausa</translation>
    </message>
    <message>
        <source>These applications are paused, by Kestro or by you, and stay stopped until resumed: %1.</source>
        <translation>Estas aplicaciones están en pausa, por Kestro o por usted, y siguen detenidas hasta que se reanuden: %1.</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reanudar</translation>
    </message>
    <message>
        <source>Click here to resume them.</source>
        <translation>Haga clic aquí para reanudarlas.</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausar</translation>
    </message>
    <message>
        <source>%1 cannot be paused</source>
        <translation>No se puede pausar %1</translation>
    </message>
    <message>
        <source>This system cannot pause an application: that needs cgroup v2 and its freezer (Linux 5.2 or later).</source>
        <translation>Este sistema no puede pausar una aplicación: hace falta cgroup v2 con su congelador (Linux 5.2 o posterior).</translation>
    </message>
    <message>
        <source>An application id is a name, not a path.</source>
        <translation>El identificador de una aplicación es un nombre, no una ruta.</translation>
    </message>
    <message>
        <source>Kestro never pauses itself, nor the terminal or session that started it.</source>
        <translation>Kestro nunca se pausa a sí mismo, ni al terminal o la sesión que lo iniciaron.</translation>
    </message>
    <message>
        <source>This application belongs to another user.</source>
        <translation>Esta aplicación pertenece a otro usuario.</translation>
    </message>
    <message>
        <source>Only an application that runs as a unit of its own can be paused.</source>
        <translation>Solo se puede pausar una aplicación que funciona como unidad propia.</translation>
    </message>
    <message>
        <source>%1 (paused)</source>
        <translation>%1 (en pausa)</translation>
    </message>
    <message>
        <source>%1 is paused: %2 of its memory stays where it is until it is resumed.</source>
        <translation>%1 está en pausa: %2 de su memoria sigue donde está hasta que se reanude.</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Usage: %1</source>
        <translation>Uso: %1</translation>
    </message>
    <message>
        <source>[options]</source>
        <translation>[opciones]</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Opciones:</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>Argumentos:</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Opción desconocida &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>Opciones desconocidas: %1.</translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation>Falta un valor después de &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation>Valor inesperado después de &apos;%1&apos;.</translation>
    </message>
</context>
<context>
    <name>ReclaimReportText</name>
    <message>
        <source>this system does not let a program ask for memory back; Kestro can only show memory here</source>
        <translation>este sistema no deja que un programa pida que se le devuelva memoria; aquí Kestro solo puede mostrar la memoria</translation>
    </message>
    <message>
        <source>this system&apos;s Linux is too old to let a program ask for memory back (it needs Linux 5.19 or newer); Kestro can only show memory here</source>
        <translation>el Linux de este sistema es demasiado antiguo para que un programa pida que se le devuelva memoria (hace falta Linux 5.19 o posterior); aquí Kestro solo puede mostrar la memoria</translation>
    </message>
    <message>
        <source>your programs had no memory to give back just now</source>
        <translation>sus programas no tenían memoria que devolver en este momento</translation>
    </message>
    <message>
        <source>/proc/self/cgroup cannot be read</source>
        <translation>no se puede leer /proc/self/cgroup</translation>
    </message>
    <message>
        <source>the memory controller is not on cgroup v2</source>
        <translation>el controlador de memoria no está en cgroup v2</translation>
    </message>
    <message>
        <source>there is no %1 cgroup delegated to you</source>
        <translation>no hay ningún cgroup %1 delegado a su usuario</translation>
    </message>
    <message>
        <source>no cgroup under %1 belongs to you</source>
        <translation>ningún cgroup bajo %1 pertenece a su usuario</translation>
    </message>
    <message>
        <source>the memory controller is not enabled for your cgroups</source>
        <translation>el controlador de memoria no está activado en sus cgroups</translation>
    </message>
    <message>
        <source>this kernel has no memory.reclaim, which needs Linux 5.19 or newer</source>
        <translation>este núcleo no tiene memory.reclaim, que requiere Linux 5.19 o posterior</translation>
    </message>
    <message>
        <source>the kernel found nothing to reclaim in your cgroups</source>
        <translation>el núcleo no encontró nada que recuperar en sus cgroups</translation>
    </message>
    <message>
        <source>gave what it held</source>
        <translation>cedió lo que tenía</translation>
    </message>
    <message>
        <source>nothing more to take</source>
        <translation>nada más que recuperar</translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>rechazado: %1</translation>
    </message>
    <message>
        <source>stopped with the stage</source>
        <translation>detenido con la etapa</translation>
    </message>
    <message>
        <source>memory pressure limit reached</source>
        <translation>límite de presión de memoria alcanzado</translation>
    </message>
    <message>
        <source>time limit reached</source>
        <translation>límite de tiempo alcanzado</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>interrumpido</translation>
    </message>
    <message>
        <source>finished</source>
        <translation>terminado</translation>
    </message>
    <message>
        <source>Nothing could be freed</source>
        <translation>No se pudo liberar nada</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Motivo: %1</translation>
    </message>
    <message>
        <source>Memory, before → after:</source>
        <translation>Memoria, antes → después:</translation>
    </message>
    <message>
        <source>Swap used</source>
        <translation>Swap en uso</translation>
    </message>
    <message>
        <source>memory.current of the cgroups under %1:</source>
        <translation>memory.current de los cgroups bajo %1:</translation>
    </message>
    <message>
        <source>not measured</source>
        <translation>sin medir</translation>
    </message>
    <message>
        <source>page cache first</source>
        <translation>primero la caché de páginas</translation>
    </message>
    <message>
        <source>kernel without the swappiness key</source>
        <translation>núcleo sin la clave swappiness</translation>
    </message>
    <message>
        <source>Stage: %1 in %2 ms, memory pressure %3, %4</source>
        <translation>Etapa: %1 en %2 ms, presión de memoria %3, %4</translation>
    </message>
    <message>
        <source>Freed %1</source>
        <translation>Liberados %1</translation>
    </message>
    <message>
        <source>%1 (free %2, available %3)</source>
        <translation>%1 (libre %2, disponible %3)</translation>
    </message>
    <message>
        <source>Free memory %1, available %2</source>
        <translation>Memoria libre %1, disponible %2</translation>
    </message>
    <message>
        <source>Nothing could be freed: %1 (free %2, available %3)</source>
        <translation>No se pudo liberar nada: %1 (libre %2, disponible %3)</translation>
    </message>
    <message>
        <source>Freed %1 (free %2, available %3)</source>
        <translation>Liberados %1 (libre %2, disponible %3)</translation>
    </message>
</context>
<context>
    <name>SafeFile</name>
    <message>
        <source>&quot;%1&quot; cannot be written: %2</source>
        <translation>&quot;%1&quot; no se puede escribir: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder, not a file</source>
        <translation>&quot;%1&quot; es una carpeta, no un archivo</translation>
    </message>
    <message>
        <source>no new file can be made in its folder (%1)</source>
        <translation>no se puede crear un archivo nuevo en su carpeta (%1)</translation>
    </message>
    <message>
        <source>writing failed (%1)</source>
        <translation>falló la escritura (%1)</translation>
    </message>
    <message>
        <source>flushing to the disk failed (%1)</source>
        <translation>falló el volcado al disco (%1)</translation>
    </message>
    <message>
        <source>the new file could not replace it (%1)</source>
        <translation>el archivo nuevo no pudo reemplazarlo (%1)</translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation>mayor de %1 bytes</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>no es un archivo normal</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>Kestro runs without its single-instance guard: %1.</source>
        <translation>Kestro se ejecuta sin su protección de instancia única: %1.</translation>
    </message>
    <message>
        <source>Kestro is already running (without a session bus it cannot be brought to the front).</source>
        <translation>Kestro ya está en marcha (sin un bus de sesión no se puede traer al frente).</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2)</source>
        <translation>%1 no se puede leer (%2)</translation>
    </message>
    <message>
        <source>%1 is not a folder of this user&apos;s own with mode 0700</source>
        <translation>%1 no es una carpeta propia de este usuario con modo 0700</translation>
    </message>
    <message>
        <source>%1 stands where the lock belongs and cannot be removed (%2)</source>
        <translation>%1 ocupa el lugar del bloqueo y no se puede quitar (%2)</translation>
    </message>
    <message>
        <source>the object %1 cannot be put on the session bus</source>
        <translation>el objeto %1 no se puede poner en el bus de sesión</translation>
    </message>
    <message>
        <source>the name %1 cannot be taken (%2)</source>
        <translation>el nombre %1 no se puede tomar (%2)</translation>
    </message>
    <message>
        <source>the name %1 is owned by process %2, which is not Kestro</source>
        <translation>el nombre %1 es del proceso %2, que no es Kestro</translation>
    </message>
    <message>
        <source>the name %1 changed hands too often</source>
        <translation>el nombre %1 cambió de dueño demasiadas veces</translation>
    </message>
    <message>
        <source>an answer of signature &quot;%1&quot;</source>
        <translation>una respuesta de firma &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the Kestro that owns the name %1 did not answer Activate as Kestro does: %2</source>
        <translation>el Kestro que tiene el nombre %1 no respondió a Activate como lo hace Kestro: %2</translation>
    </message>
    <message>
        <source>the lock file %1 is held by a process that is not Kestro</source>
        <translation>el archivo de bloqueo %1 lo tiene un proceso que no es Kestro</translation>
    </message>
    <message>
        <source>the lock file %1 cannot be made</source>
        <translation>el archivo de bloqueo %1 no se puede crear</translation>
    </message>
    <message>
        <source>%1 cannot be made (%2)</source>
        <translation>%1 no se puede crear (%2)</translation>
    </message>
</context>
<context>
    <name>StoredForm</name>
    <message>
        <source>The stored form &quot;%1&quot; cannot be read (%2).
Kestro goes on with the default look of its buttons and gauges.</source>
        <translation>No se puede leer el formulario guardado &quot;%1&quot; (%2).
Kestro sigue con el aspecto predeterminado de sus botones e indicadores.</translation>
    </message>
</context>
<context>
    <name>WatchTexts</name>
    <message>
        <source>This system does not let a program ask for one application&apos;s memory back.</source>
        <translation>Este sistema no permite a un programa pedir que se libere la memoria de una aplicación.</translation>
    </message>
    <message>
        <source>This application belongs to another user.</source>
        <translation>Esta aplicación pertenece a otro usuario.</translation>
    </message>
    <message>
        <source>This application&apos;s memory is not counted apart from the rest.</source>
        <translation>La memoria de esta aplicación no se cuenta aparte del resto.</translation>
    </message>
    <message>
        <source>This system&apos;s kernel cannot free one application&apos;s memory (it needs Linux 5.19 or later).</source>
        <translation>El núcleo de este sistema no puede liberar la memoria de una aplicación (necesita Linux 5.19 o posterior).</translation>
    </message>
    <message>
        <source>Only an application started as a unit of its own can be freed alone.</source>
        <translation>Solo se puede liberar por separado una aplicación iniciada como unidad propia.</translation>
    </message>
    <message>
        <source>Low memory: %1 available</source>
        <translation>Memoria baja: %1 disponibles</translation>
    </message>
    <message>
        <source>Memory pressure %1 %, %2 available of %3.</source>
        <translation>Presión de memoria %1 %, %2 disponibles de %3.</translation>
    </message>
    <message>
        <source>%1 available of %2.</source>
        <translation>%1 disponibles de %2.</translation>
    </message>
    <message>
        <source>Largest: %1 (%2).</source>
        <translation>La mayor: %1 (%2).</translation>
    </message>
    <message>
        <source>Memory low: pressure %1 %, %2 available</source>
        <translation>Memoria baja: presión %1 %, %2 disponibles</translation>
    </message>
    <message>
        <source>Memory low: %1 available</source>
        <translation>Memoria baja: %1 disponibles</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Detalles</translation>
    </message>
    <message>
        <source>Optimize</source>
        <translation>Optimizar</translation>
    </message>
    <message>
        <source>Free memory</source>
        <translation>Liberar memoria</translation>
    </message>
    <message>
        <source>Warn when memory runs low</source>
        <translation>Avisar cuando falte memoria</translation>
    </message>
    <message>
        <source>Watching memory: its figures cannot be read yet. A warning comes when, for %1 s, the pressure is %2 % or more or less than %3 % of the memory is available.</source>
        <translation>Vigilando la memoria: aún no se pueden leer sus cifras. Avisa cuando, durante %1 s, la presión es del %2 % o más o queda disponible menos del %3 % de la memoria.</translation>
    </message>
    <message>
        <source>Watching memory: %1 available of %2, pressure %3 %. A warning comes when, for %4 s, the pressure is %5 % or more or less than %6 is available.</source>
        <translation>Vigilando la memoria: %1 disponibles de %2, presión %3 %. Avisa cuando, durante %4 s, la presión es del %5 % o más o quedan menos de %6 disponibles.</translation>
    </message>
    <message>
        <source>Watching memory: %1 available of %2 (the kernel gives no pressure figures). A warning comes when, for %3 s, less than %4 is available.</source>
        <translation>Vigilando la memoria: %1 disponibles de %2 (el núcleo no da cifras de presión). Avisa cuando, durante %3 s, quedan menos de %4 disponibles.</translation>
    </message>
    <message numerus="yes">
        <source>Low memory: %1 grew by %2 in %n minute(s)</source>
        <translation>
            <numerusform>Memoria baja: %1 ha crecido %2 en el último minuto</numerusform>
            <numerusform>Memoria baja: %1 ha crecido %2 en %n minutos</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 was closed: memory ran out</source>
        <translation>%1 se cerró por falta de memoria</translation>
    </message>
    <message>
        <source>The kernel&apos;s out-of-memory killer ended one of its processes.</source>
        <translation>El núcleo terminó uno de sus procesos al quedarse sin memoria.</translation>
    </message>
    <message>
        <source>The kernel&apos;s out-of-memory killer ended all its processes.</source>
        <translation>El núcleo terminó todos sus procesos al quedarse sin memoria.</translation>
    </message>
    <message>
        <source>systemd-oomd ended it.</source>
        <translation>systemd-oomd la terminó.</translation>
    </message>
</context>
<context>
    <name>frmconfig</name>
    <message>
        <source>The settings could not be saved to
%1

Reason: %2

The file was left as it was, and this window keeps your changes, so you can try again or close it.</source>
        <translation>No se pudo guardar la configuración en
%1

Motivo: %2

El archivo quedó como estaba y esta ventana conserva sus cambios: puede volver a intentarlo o cerrarla.</translation>
    </message>
    <message>
        <source>Kestro could not set itself to start when you log on: %1.</source>
        <translation>Kestro no pudo configurarse para iniciarse al iniciar la sesión: %1.</translation>
    </message>
    <message>
        <source>Kestro could not stop itself from starting when you log on: %1.</source>
        <translation>Kestro no pudo dejar de iniciarse al iniciar la sesión: %1.</translation>
    </message>
</context>
<context>
    <name>frmindex</name>
    <message>
        <source>No web browser could be started. The address is:

%1</source>
        <translation>No se pudo abrir ningún navegador web. La dirección es:

%1</translation>
    </message>
</context>
<context>
    <name>kestro-designer</name>
    <message>
        <source>Restyles the skinned buttons of a Kestro form definition.</source>
        <translation>Cambia el estilo de los botones con piel de una definición de formulario de Kestro.</translation>
    </message>
</context>
<context>
    <name>kestro-theme</name>
    <message>
        <source>usage:
  kestro-theme list FILE
      Reads FILE as the program does and prints one line per picture:
      index corner_height corner_width width height (pixels), followed by
      &quot;@2x&quot; when the picture is also drawn at twice the density.
  kestro-theme pack OUTPUT --corners HEIGHT,WIDTH IMAGE... [--corners HEIGHT,WIDTH IMAGE...]
      Writes a theme file of the images, each with the corner sizes (pixels) of the
      --corners (or -c) before it: height 1 to 255, width 0 to 255. Three images in a
      row make one button style: normal, hover, pressed. Pixels that are less than
      half opaque become the key colour magenta. An image NAME.EXT with a file
      NAME@2x.EXT beside it, twice its width and height, gets that file as its
      drawing for screens at scale 2. The theme is read back as the
      program reads it before OUTPUT is replaced; a theme that would not read
      leaves OUTPUT as it was.
  kestro-theme unpack [--force] FILE FOLDER
      Writes every picture of FILE as FOLDER/NNN.png (and its drawing at twice
      the density as FOLDER/NNN@2x.png) and prints
      index corner_height corner_width file. Nothing is written when FILE cannot
      be read. An existing file in FOLDER is replaced only with --force;
      symbolic links there are replaced, never written through.
  kestro-theme --help
      Prints this text.
An argument &quot;--&quot; ends the options: what follows is a file name even when it
starts with &quot;-&quot;.
</source>
        <translation>uso:
  kestro-theme list ARCHIVO
      Lee ARCHIVO como lo lee el programa y escribe una línea por imagen:
      índice alto_esquina ancho_esquina ancho alto (píxeles), seguido de
      &quot;@2x&quot; cuando la imagen está dibujada también al doble de densidad.
  kestro-theme pack SALIDA --corners ALTO,ANCHO IMAGEN... [--corners ALTO,ANCHO IMAGEN...]
      Escribe un archivo de tema con las imágenes, cada una con los tamaños de esquina
      (píxeles) del --corners (o -c) que la precede: alto de 1 a 255, ancho de 0 a 255.
      Tres imágenes seguidas forman un estilo de botón: normal, encima, pulsado. Los
      píxeles opacos en menos de la mitad pasan a ser el color clave magenta. Una imagen
      NOMBRE.EXT con un archivo NOMBRE@2x.EXT al lado, del doble de ancho y de alto,
      toma ese archivo como su dibujo para pantallas a escala 2. El tema se vuelve a
      leer como lo lee el programa antes de reemplazar SALIDA; un tema que no se
      podría leer deja SALIDA como estaba.
  kestro-theme unpack [--force] ARCHIVO CARPETA
      Escribe cada imagen de ARCHIVO como CARPETA/NNN.png (y su dibujo al doble
      de densidad como CARPETA/NNN@2x.png) y escribe
      índice alto_esquina ancho_esquina archivo. No se escribe nada cuando ARCHIVO no
      se puede leer. Un archivo que ya existe en CARPETA solo se reemplaza con --force;
      los enlaces simbólicos se reemplazan, nunca se escribe a través de ellos.
  kestro-theme --help
      Escribe este texto.
Un argumento &quot;--&quot; termina las opciones: lo que sigue es un nombre de archivo aunque
empiece por &quot;-&quot;.
</translation>
    </message>
    <message>
        <source>Try &apos;kestro-theme --help&apos; for more information.</source>
        <translation>Pruebe &apos;kestro-theme --help&apos; para más información.</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1: no existe el archivo</translation>
    </message>
    <message>
        <source>%1 exists; pass --force to replace it</source>
        <translation>%1 ya existe; use --force para reemplazarlo</translation>
    </message>
    <message>
        <source>%1 is a folder</source>
        <translation>%1 es una carpeta</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>no se puede crear la carpeta %1</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>no se puede escribir %1: %2</translation>
    </message>
    <message>
        <source>--corners needs HEIGHT,WIDTH</source>
        <translation>--corners necesita ALTO,ANCHO</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>opción desconocida &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--corners HEIGHT,WIDTH must come before the first image</source>
        <translation>--corners ALTO,ANCHO debe ir antes de la primera imagen</translation>
    </message>
    <message>
        <source>%1: not a readable image</source>
        <translation>%1: no es una imagen legible</translation>
    </message>
    <message>
        <source>pack needs at least one image</source>
        <translation>pack necesita al menos una imagen</translation>
    </message>
    <message>
        <source>%1 would not read back: %2; it is left as it was</source>
        <translation>%1 no se podría volver a leer: %2; se deja como estaba</translation>
    </message>
    <message>
        <source>%1 would not read back as written; it is left as it was</source>
        <translation>%1 no se volvería a leer tal como se escribió; se deja como estaba</translation>
    </message>
    <message>
        <source>%1: %2 pictures</source>
        <translation>%1: %2 imágenes</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>no se indicó ninguna orden</translation>
    </message>
    <message>
        <source>pack needs OUTPUT first</source>
        <translation>pack necesita primero SALIDA</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>orden desconocida &apos;%1&apos;</translation>
    </message>
    <message>
        <source>unpack needs FILE and FOLDER</source>
        <translation>unpack necesita ARCHIVO y CARPETA</translation>
    </message>
    <message>
        <source>list needs FILE</source>
        <translation>list necesita ARCHIVO</translation>
    </message>
    <message>
        <source>%1: %2 x %3 pixels, more than the %4 a picture may have</source>
        <translation>%1: %2 x %3 píxeles, más de los %4 que puede tener una imagen</translation>
    </message>
    <message>
        <source>%1 takes the theme past %2 pixels in all; nothing was written</source>
        <translation>%1 lleva el tema por encima de %2 píxeles en total; no se escribió nada</translation>
    </message>
    <message>
        <source>%1: the picture&apos;s compressed rows do not end where its rows end</source>
        <translation>%1: las filas comprimidas de la imagen no acaban donde acaban sus filas</translation>
    </message>
    <message>
        <source>%1: not a readable image (%2)</source>
        <translation>%1: no es una imagen legible (%2)</translation>
    </message>
    <message>
        <source>%1: not a theme file: it holds no pictures</source>
        <translation>%1: no es un archivo de tema: no contiene imágenes</translation>
    </message>
    <message>
        <source>%1: cannot be read: %2</source>
        <translation>%1: no se puede leer: %2</translation>
    </message>
</context>
<context>
    <name>shtStyles</name>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Styles Path : (Loads *.Qdl Styles)</source>
        <translation>Ruta de estilos : (Carga estilos *.Qdl)</translation>
    </message>
    <message>
        <source>Folder of the theme files</source>
        <translation>Carpeta de los archivos de tema</translation>
    </message>
    <message>
        <source>Select Theme Type :</source>
        <translation>Seleccione el tipo de tema :</translation>
    </message>
    <message>
        <source>Buttons Preview / Test :</source>
        <translation>Vista previa / prueba de botones :</translation>
    </message>
    <message>
        <source> - Select Button Style!</source>
        <translation> - ¡Seleccione el estilo del botón!</translation>
    </message>
    <message>
        <source>%1 - Theme File Selected : %2 , Style Selected : %3</source>
        <translation>%1 - Archivo de tema seleccionado : %2 , Estilo seleccionado : %3</translation>
    </message>
</context>
</TS>
